# Files of src/core, by library: what the tools' logic and widgets share below them.
list(APPEND LUMARICK_CORE_SOURCES
  ${LUMARICK_DIR}/ClipboardNotice.cpp
  ${LUMARICK_DIR}/CommandLine.cpp
  ${LUMARICK_DIR}/EntryText.cpp
  ${LUMARICK_DIR}/LeadingNumber.cpp
  ${LUMARICK_DIR}/ListingLine.cpp
  ${LUMARICK_DIR}/Settings.cpp
  ${LUMARICK_DIR}/StoreNotice.cpp
  ${LUMARICK_DIR}/Twips.cpp
)
