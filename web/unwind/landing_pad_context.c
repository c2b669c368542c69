// WebAssembly's C++ exceptions with threads, for the compiler of Debian 12's emscripten.
//
// A landing pad that the compiler makes passes the pad's index and tables to the personality
// routine through the global __wasm_lpad_context and reads back which catch clause matched. This
// compiler addresses that global as an ordinary one, while the runtime library of a threaded build
// defines it thread-local: the two never meet, no typed catch clause ever matches, and every
// exception that only such a clause would catch (a bad command-line argument, a JSON field of the
// wrong type) ends the program. These definitions replace the library's (they are linked first,
// so its are never taken) with one ordinary global that the compiled code and the routine share.
//
// The one context is shared by the threads: two exceptions caught at the same moment on two
// threads could mix their clauses. The core's exceptions are thrown on the thread that reads a
// request (its arguments and JSON); the search threads throw none.
#include <stddef.h>
#include <stdint.h>

// The parts of the unwinder's interface used here, as the C++ runtime library calls them (every
// value is one 32-bit word in WebAssembly).
typedef int _Unwind_Reason_Code;
typedef int _Unwind_Action;
enum { _URC_FOREIGN_EXCEPTION_CAUGHT = 1, _UA_CLEANUP_PHASE = 2 };
struct _Unwind_Context;
struct _Unwind_Exception {
  uint64_t exception_class;
  void (*exception_cleanup)(_Unwind_Reason_Code reason, struct _Unwind_Exception* exception);
};

struct LandingPadContext {
  uintptr_t lpad_index;  // set by the landing pad
  uintptr_t lsda;        // set by the landing pad
  uintptr_t selector;    // set by the personality routine
};

struct LandingPadContext __wasm_lpad_context;

_Unwind_Reason_Code __gxx_personality_wasm0(int version, _Unwind_Action actions,
                                            uint64_t exceptionClass,
                                            struct _Unwind_Exception* exception,
                                            struct _Unwind_Context* context);

// Called from every landing pad: WebAssembly unwinds the stack itself, so the routine runs only
// in the cleanup phase, once for each frame that catches.
_Unwind_Reason_Code _Unwind_CallPersonality(void* exceptionPointer) {
  struct _Unwind_Exception* exception = (struct _Unwind_Exception*)exceptionPointer;
  __wasm_lpad_context.selector = 0;
  return __gxx_personality_wasm0(1, _UA_CLEANUP_PHASE, exception->exception_class, exception,
                                 (struct _Unwind_Context*)&__wasm_lpad_context);
}

_Unwind_Reason_Code _Unwind_RaiseException(struct _Unwind_Exception* exception) {
  __builtin_wasm_throw(0, exception);
}

void _Unwind_DeleteException(struct _Unwind_Exception* exception) {
  if (exception->exception_cleanup != NULL) {
    exception->exception_cleanup(_URC_FOREIGN_EXCEPTION_CAUGHT, exception);
  }
}

// The routine reports the matched clause as register 1.
void _Unwind_SetGR(struct _Unwind_Context* context, int index, uintptr_t value) {
  if (index == 1) ((struct LandingPadContext*)context)->selector = value;
}

// The routine subtracts one and reads a 1-based index: the pad's index plus two.
uintptr_t _Unwind_GetIP(struct _Unwind_Context* context) {
  return ((struct LandingPadContext*)context)->lpad_index + 2;
}

void _Unwind_SetIP(struct _Unwind_Context* context, uintptr_t value) {
  (void)context;
  (void)value;
}

uintptr_t _Unwind_GetLanguageSpecificData(struct _Unwind_Context* context) {
  return ((struct LandingPadContext*)context)->lsda;
}

uintptr_t _Unwind_GetRegionStart(struct _Unwind_Context* context) {
  (void)context;
  return 0;
}
