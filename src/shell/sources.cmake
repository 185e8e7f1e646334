# Files of src/shell, by library.
list(APPEND LUMARICK_CORE_SOURCES
  ${LUMARICK_DIR}/RemoteCommand.cpp
  ${LUMARICK_DIR}/WindowPlatform.cpp
)
list(APPEND LUMARICK_WIDGETS_SOURCES
  ${LUMARICK_DIR}/Application.cpp
  ${LUMARICK_DIR}/RemoteService.cpp
  ${LUMARICK_DIR}/TrayIcon.cpp
  ${LUMARICK_DIR}/TrayWindow.cpp
)
