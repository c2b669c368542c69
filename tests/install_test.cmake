# Installing as a player would: the desktop entry and the AppStream file validate, the install
# tree runs from a temporary prefix and keeps the player's files in the XDG directories, and the
# Debian package carries the files and the dependencies a clean system needs.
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

# The Debian package.
run(${CMAKE_COMMAND} -E chdir "${BUILD}" cpack -G DEB -B "${work}/package")
file(GLOB deb "${work}/package/*.deb")
run(dpkg-deb -f "${deb}" Package Depends)
vexa_expect("Package: vexa-equip-matcher" "${out}")
vexa_expect("qt6-qpa-plugins" "${out}")
vexa_expect("libqt6widgets6" "${out}")
vexa_expect("fonts-noto-cjk" "${out}")
run(dpkg-deb -c "${deb}")
vexa_expect("./usr/bin/VexaEquipMatcher" "${out}")
vexa_expect("./usr/share/vexa-equip-matcher/test.db" "${out}")
vexa_expect("./usr/share/applications/${id}.desktop" "${out}")
vexa_expect("./usr/lib/systemd/system/vexa-share-server.service" "${out}")
