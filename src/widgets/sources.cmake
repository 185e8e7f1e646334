# Files of src/widgets, by library: the widget helpers and base classes that the tools share.
list(APPEND LUMARICK_WIDGETS_SOURCES
  ${LUMARICK_DIR}/Artwork.cpp
  ${LUMARICK_DIR}/Fonts.cpp
  ${LUMARICK_DIR}/MessageBoxPrompt.cpp
  ${LUMARICK_DIR}/PictureButton.cpp
  ${LUMARICK_DIR}/Placement.cpp
  ${LUMARICK_DIR}/SecondaryWindow.cpp
  ${LUMARICK_DIR}/TabControls.cpp
  ${LUMARICK_DIR}/TitleArea.cpp
  ${LUMARICK_DIR}/UserFocus.cpp
  ${LUMARICK_DIR}/WrappingButton.cpp
  ${LUMARICK_DIR}/WrappingCheckBox.cpp
)
