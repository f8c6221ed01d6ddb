# The Windows installer, built by NSIS (Debian package nsis) beside the game:
# build-windows/plokplok-<version>-setup.exe.
find_program(MAKENSIS makensis)
if(MAKENSIS)
  set(PLOKPLOK_EXE ${CMAKE_BINARY_DIR}/plokplok.exe)
  set(PLOKPLOK_SETUP ${CMAKE_BINARY_DIR}/plokplok-${PROJECT_VERSION}-setup.exe)
  # Signed builds: NSIS signs the uninstaller before packing it and the installer once written.
  set(PLOKPLOK_NSIS_SIGNING "")
  if(PLOKPLOK_SIGN_COMMAND)
    set(PLOKPLOK_NSIS_SIGNING "!uninstfinalize '${PLOKPLOK_SIGN_COMMAND} \"%1\"' = 0\n!finalize '${PLOKPLOK_SIGN_COMMAND} \"%1\"' = 0")
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/packaging/plokplok.nsi.in ${CMAKE_BINARY_DIR}/plokplok.nsi @ONLY)
  add_custom_command(OUTPUT ${PLOKPLOK_SETUP}
    COMMAND ${MAKENSIS} -V2 ${CMAKE_BINARY_DIR}/plokplok.nsi
    DEPENDS plokplok ${CMAKE_BINARY_DIR}/plokplok.nsi ${CMAKE_SOURCE_DIR}/resources/MAINICON.ico
    COMMENT "Building the Windows installer")
  add_custom_target(installer ALL DEPENDS ${PLOKPLOK_SETUP})
else()
  message(STATUS "makensis not found: no Windows installer (install the package nsis)")
endif()
