# Files of src/store, by library. tests/windows also builds this list for Windows (mingw-w64):
# a file that needs POSIX or SQLite belongs in the UNIX branch.
list(APPEND LUMARICK_STORE_SOURCES
  ${LUMARICK_DIR}/NumericValue.cpp
  ${LUMARICK_DIR}/RegistryLayer.cpp
  ${LUMARICK_DIR}/SettingsStore.cpp
  ${LUMARICK_DIR}/StorePaths.cpp
)
# The registry's stand-ins on Linux: an SQLite hive per user, the autostart folder for the machine.
if(UNIX)
  list(APPEND LUMARICK_STORE_SOURCES
    ${LUMARICK_DIR}/AutostartHive.cpp
    ${LUMARICK_DIR}/DesktopEntry.cpp
    ${LUMARICK_DIR}/PrivateFile.cpp
    ${LUMARICK_DIR}/SqliteHive.cpp
    ${LUMARICK_DIR}/SqliteOpenGuard.cpp
    ${LUMARICK_DIR}/SqliteReader.cpp
  )
endif()
# The registry itself on Windows.
if(WIN32)
  list(APPEND LUMARICK_STORE_SOURCES
    ${LUMARICK_DIR}/RegistryHive.cpp
  )
endif()
