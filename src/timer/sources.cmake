# Files of src/timer, by library.
list(APPEND LUMARICK_CORE_SOURCES
  ${LUMARICK_DIR}/TimeBox.cpp
  ${LUMARICK_DIR}/TimerWatch.cpp
)
list(APPEND LUMARICK_WIDGETS_SOURCES
  ${LUMARICK_DIR}/MessageWindow.cpp
  ${LUMARICK_DIR}/TimerTab.cpp
)
