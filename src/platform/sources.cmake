# Files of src/platform, by library.
list(APPEND LUMARICK_CORE_SOURCES
  ${LUMARICK_DIR}/RemoteClient.cpp
  ${LUMARICK_DIR}/SingleInstance.cpp
  ${LUMARICK_DIR}/SystemClock.cpp
)
if(UNIX)
  list(APPEND LUMARICK_CORE_SOURCES ${LUMARICK_DIR}/SignalWatcher.cpp ${LUMARICK_DIR}/SelectionBytes.cpp)
endif()
if(TARGET PkgConfig::XCB)
  list(APPEND LUMARICK_CORE_SOURCES ${LUMARICK_DIR}/X11SelectionReader.cpp ${LUMARICK_DIR}/X11Activation.cpp)
  list(APPEND LUMARICK_WIDGETS_SOURCES ${LUMARICK_DIR}/X11Clipboard.cpp)
endif()
list(APPEND LUMARICK_WIDGETS_SOURCES ${LUMARICK_DIR}/QtClipboard.cpp)

# The Wayland clipboard: client code generated at build time from our own description of the
# data-control interfaces.
if(TARGET PkgConfig::WAYLAND_CLIENT)
  set(LUMARICK_WAYLAND_GENERATED ${CMAKE_CURRENT_BINARY_DIR}/wayland-generated)
  set(LUMARICK_WAYLAND_PROTOCOL ${LUMARICK_DIR}/wayland/data-control.xml)
  file(MAKE_DIRECTORY ${LUMARICK_WAYLAND_GENERATED})
  add_custom_command(
    OUTPUT ${LUMARICK_WAYLAND_GENERATED}/data-control-client-protocol.h
           ${LUMARICK_WAYLAND_GENERATED}/data-control-protocol.c
    COMMAND ${WAYLAND_SCANNER} client-header ${LUMARICK_WAYLAND_PROTOCOL}
            ${LUMARICK_WAYLAND_GENERATED}/data-control-client-protocol.h
    COMMAND ${WAYLAND_SCANNER} private-code ${LUMARICK_WAYLAND_PROTOCOL}
            ${LUMARICK_WAYLAND_GENERATED}/data-control-protocol.c
    DEPENDS ${LUMARICK_WAYLAND_PROTOCOL}
    COMMENT "Generating the data-control client code with wayland-scanner"
    VERBATIM)
  list(APPEND LUMARICK_CORE_SOURCES
    ${LUMARICK_WAYLAND_GENERATED}/data-control-client-protocol.h
    ${LUMARICK_WAYLAND_GENERATED}/data-control-protocol.c
    ${LUMARICK_DIR}/WaylandProtocol.cpp
    ${LUMARICK_DIR}/WaylandDataControl.cpp
    ${LUMARICK_DIR}/WaylandSelection.cpp
    ${LUMARICK_DIR}/WaylandClipboard.cpp)
  # Compiled through WaylandProtocol.cpp only, where the header's plain declarations come before the
  # tables' visibility mark, which C++ then ignores.
  set_source_files_properties(${LUMARICK_DIR}/WaylandProtocol.cpp PROPERTIES COMPILE_OPTIONS -Wno-attributes)
  set_source_files_properties(${LUMARICK_WAYLAND_GENERATED}/data-control-protocol.c PROPERTIES HEADER_FILE_ONLY ON)
endif()
list(APPEND LUMARICK_CORE_SOURCES ${LUMARICK_DIR}/ClipboardChoice.cpp)
