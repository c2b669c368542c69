# The command-line tool's sources, shared by the native build and the build for node (web/),
# which leaves out share_command.cpp: the exchange with the share service needs libcurl.
set(VEXA_CLI_SOURCES
  main.cpp
  command_list.cpp
  terminal_text.cpp
  skills_command.cpp
  request_options.cpp
  interrupt.cpp
  search_command.cpp
  extra_skills_command.cpp
  backup_commands.cpp
  cli_support.cpp
  list_commands.cpp
  charm_commands.cpp
  favourite_commands.cpp
)
list(TRANSFORM VEXA_CLI_SOURCES PREPEND "${CMAKE_CURRENT_LIST_DIR}/")
