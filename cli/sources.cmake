# The command-line tool's commands (all but its main), shared by the native build and the web
# build (web/), which leaves out share_command.cpp: the exchange with the share service needs
# libcurl. The web planner's core runs the same commands on the player's data.
set(VEXA_CLI_SOURCES
  run.cpp
  command_list.cpp
  terminal_text.cpp
  skills_command.cpp
  request_options.cpp
  interrupt.cpp
  search_command.cpp
  extra_skills_command.cpp
  charm_needed_command.cpp
  backup_commands.cpp
  cli_support.cpp
  list_commands.cpp
  charm_commands.cpp
  favourite_commands.cpp
  preset_commands.cpp
)
list(TRANSFORM VEXA_CLI_SOURCES PREPEND "${CMAKE_CURRENT_LIST_DIR}/")
