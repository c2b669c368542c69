# Installing as a player would: the desktop entry and the AppStream file validate, the install
# tree runs from a temporary prefix and keeps the player's files in the XDG directories, and the
# two Debian packages carry the files and the dependencies a clean system needs, lintian-clean.
set(work "${WORK}/install_test")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")

include(${CMAKE_CURRENT_LIST_DIR}/script_checks.cmake)

macro(run)
  vexa_run(0 ${ARGN})
endmacro()

set(id com.example.talq.VexaEquipMatcher)
run(desktop-file-validate "${SOURCE}/data/desktop/${id}.desktop")
run(appstreamcli validate --no-net --pedantic "${SOURCE}/data/desktop/${id}.metainfo.xml")

# Into a temporary prefix.
set(prefix "${work}/prefix")
run(${CMAKE_COMMAND} --install "${BUILD}" --prefix "${prefix}")
foreach(file bin/VexaEquipMatcher bin/vexa-match bin/vexa-share-server
             share/vexa-equip-matcher/test.db share/vexa-equip-matcher/screenshot-main.png
             share/applications/${id}.desktop share/metainfo/${id}.metainfo.xml
             share/icons/hicolor/scalable/apps/vexa-equip-matcher.svg
             share/icons/hicolor/48x48/apps/vexa-equip-matcher.png
             share/icons/hicolor/256x256/apps/vexa-equip-matcher.png
             lib/systemd/system/vexa-share-server.service)
  if(NOT EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(READ "${prefix}/lib/systemd/system/vexa-share-server.service" unit)
vexa_expect("ExecStart=${prefix}/bin/vexa-share-server --db /var/lib/vexa-share/" "${unit}")
vexa_expect("DynamicUser=yes" "${unit}")
# It keeps trying while the database is away at boot: no start limit, a pause between tries.
vexa_expect("StartLimitIntervalSec=0" "${unit}")
vexa_expect("Restart=on-failure" "${unit}")
vexa_expect("RestartSec=5s" "${unit}")
find_program(SYSTEMD_ANALYZE systemd-analyze)
if(SYSTEMD_ANALYZE)
  execute_process(COMMAND ${SYSTEMD_ANALYZE} verify --man=no
                          "${prefix}/lib/systemd/system/vexa-share-server.service"
                  RESULT_VARIABLE verified OUTPUT_VARIABLE said ERROR_VARIABLE said)
  string(FIND "${said}" "StartLimitIntervalSec" misplaced)
  if(NOT misplaced EQUAL -1)
    message(FATAL_ERROR "systemd does not take the unit's start limit: ${said}")
  endif()
endif()

# XDG variables unset: the defaults below the home directory.
set(home "${work}/home")
run(${CMAKE_COMMAND} -E env HOME=${home} --unset=XDG_DATA_HOME --unset=XDG_CONFIG_HOME
    "${prefix}/bin/vexa-match" --version)
vexa_expect("catalogue: ${prefix}/share/vexa-equip-matcher/test.db" "${out}")
vexa_expect("user data: ${home}/.local/share/vexa-equip-matcher/user.db" "${out}")
vexa_expect("settings:  ${home}/.config/vexa-equip-matcher/config.ini" "${out}")
run(${CMAKE_COMMAND} -E env HOME=${home} --unset=XDG_DATA_HOME --unset=XDG_CONFIG_HOME
    "${prefix}/bin/VexaEquipMatcher" --version)
vexa_expect("VexaEquipMatcher " "${out}")
vexa_expect("user data: ${home}/.local/share/vexa-equip-matcher/user.db" "${out}")
run(${CMAKE_COMMAND} -E env HOME=${home} --unset=XDG_DATA_HOME --unset=XDG_CONFIG_HOME
    "${prefix}/bin/vexa-match" search --skill 攻击强化 --skill 会心强化 --json)
string(JSON count LENGTH "${out}" results)
if(count LESS 1)
  message(FATAL_ERROR "the installed search found nothing: ${out}")
endif()
if(NOT EXISTS "${home}/.local/share/vexa-equip-matcher/user.db")
  message(FATAL_ERROR "user.db was not made in the user's data directory")
endif()
if(EXISTS "${prefix}/share/vexa-equip-matcher/user.db" OR EXISTS "${prefix}/bin/user.db")
  message(FATAL_ERROR "user.db was made in the installed tree")
endif()

# XDG variables set; --data-dir over everything.
run(${CMAKE_COMMAND} -E env HOME=${home} XDG_DATA_HOME=${work}/data XDG_CONFIG_HOME=${work}/config
    "${prefix}/bin/vexa-match" search --skill 攻击强化 --skill 会心强化)
if(NOT EXISTS "${work}/data/vexa-equip-matcher/user.db")
  message(FATAL_ERROR "user.db was not made in XDG_DATA_HOME")
endif()
file(MAKE_DIRECTORY "${work}/own")
file(COPY "${prefix}/share/vexa-equip-matcher/test.db" DESTINATION "${work}/own")
run(${CMAKE_COMMAND} -E env HOME=${home} "${prefix}/bin/vexa-match" skills --data-dir "${work}/own")
if(NOT EXISTS "${work}/own/user.db")
  message(FATAL_ERROR "--data-dir was not followed")
endif()

# The two Debian packages: the planner and the share service, each with what it needs and no
# more, and neither with an error or a warning from lintian.
run(${CMAKE_COMMAND} -E chdir "${BUILD}" cpack -G DEB -B "${work}/package")
file(GLOB planner "${work}/package/vexa-equip-matcher_*.deb")
file(GLOB service "${work}/package/vexa-share-server_*.deb")
if(NOT planner OR NOT service)
  message(FATAL_ERROR "expected two packages in ${work}/package")
endif()
run(dpkg-deb -f "${planner}" Package Depends Section Description)
vexa_expect("Package: vexa-equip-matcher" "${out}")
vexa_expect("qt6-qpa-plugins" "${out}")
vexa_expect("libqt6widgets6" "${out}")
vexa_expect("fonts-noto-cjk" "${out}")
vexa_expect("Section: utils" "${out}")
run(dpkg-deb -c "${planner}")
foreach(file ./usr/bin/VexaEquipMatcher ./usr/bin/vexa-match ./usr/share/vexa-equip-matcher/test.db
             ./usr/share/applications/${id}.desktop ./usr/share/man/man1/vexa-match.1.gz
             ./usr/share/man/man1/VexaEquipMatcher.1.gz
             ./usr/share/doc/vexa-equip-matcher/copyright
             ./usr/share/doc/vexa-equip-matcher/changelog.gz)
  vexa_expect("${file}" "${out}")
endforeach()
string(FIND "${out}" "vexa-share-server" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the planner's package carries the share service:\n${out}")
endif()
run(dpkg-deb -f "${service}" Package Depends Section)
vexa_expect("Package: vexa-share-server" "${out}")
vexa_expect("libpq5" "${out}")
vexa_expect("Section: net" "${out}")
string(FIND "${out}" "libqt6" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the service's package depends on Qt:\n${out}")
endif()
run(dpkg-deb -c "${service}")
if(WEB_SITE)
  # With a built web planner the service's package carries it and its unit serves it.
  foreach(file ./usr/share/vexa-share-server/planner/index.html
               ./usr/share/vexa-share-server/planner/vexa-core.wasm
               ./usr/share/vexa-share-server/planner/vexa-core.wasm.gz
               ./usr/share/vexa-share-server/planner/test.db)
    vexa_expect("${file}" "${out}")
  endforeach()
  file(READ "${prefix}/lib/systemd/system/vexa-share-server.service" unit)
  vexa_expect("--web-root ${prefix}/share/vexa-share-server/planner" "${unit}")
endif()
foreach(file ./usr/bin/vexa-share-server ./lib/systemd/system/vexa-share-server.service
             ./usr/share/doc/vexa-share-server/examples/nginx-vexa-share.conf
             ./usr/share/man/man1/vexa-share-server.1.gz ./usr/share/doc/vexa-share-server/copyright)
  vexa_expect("${file}" "${out}")
endforeach()
foreach(deb "${planner}" "${service}")
  execute_process(COMMAND lintian --fail-on error,warning "${deb}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "lintian ${deb}: exit ${rc}\n${out}\n${err}")
  endif()
endforeach()
