# Files of src/platform, by library.
list(APPEND LUMARICK_CORE_SOURCES
  ${LUMARICK_DIR}/SingleInstance.cpp
  ${LUMARICK_DIR}/SystemClock.cpp
)
if(UNIX)
  list(APPEND LUMARICK_CORE_SOURCES ${LUMARICK_DIR}/SignalWatcher.cpp)
endif()
if(TARGET PkgConfig::XCB)
  list(APPEND LUMARICK_CORE_SOURCES ${LUMARICK_DIR}/X11SelectionReader.cpp)
  list(APPEND LUMARICK_WIDGETS_SOURCES ${LUMARICK_DIR}/X11Clipboard.cpp)
endif()
list(APPEND LUMARICK_WIDGETS_SOURCES ${LUMARICK_DIR}/QtClipboard.cpp)
