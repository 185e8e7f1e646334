# Files of src/dialogs, by library.
list(APPEND LUMARICK_WIDGETS_SOURCES
  ${LUMARICK_DIR}/AboutWindow.cpp
  ${LUMARICK_DIR}/SettingsDialog.cpp
  ${LUMARICK_DIR}/StartHelpWindow.cpp
  ${LUMARICK_DIR}/WinPosDialog.cpp
)
