# Files of src/calc, by library.
list(APPEND LUMARICK_CORE_SOURCES
  ${LUMARICK_DIR}/CalcEngine.cpp
  ${LUMARICK_DIR}/IntervalTimer.cpp
  ${LUMARICK_DIR}/NumberText.cpp
)
list(APPEND LUMARICK_WIDGETS_SOURCES
  ${LUMARICK_DIR}/CalcTab.cpp
  ${LUMARICK_DIR}/LogoWindow.cpp
)
