/*
 * Holds the object names that CalcTab passes to setObjectName() while it builds its widgets. Being
 * inline, each constant is one object shared by the sources that include the header. The numbers
 * in the strings follow neither the position on the pad nor the order of creation, so a name has
 * to be looked up here and cannot be worked out from its neighbours.
 */
#pragma once

// The Calc tab's controls by their object names, which the tests, the accessibility tools and the
// e2e scripts find them by: the strings never change.
namespace lumarick::names::calc {

inline constexpr char kTab[] = "CalcTab";
inline constexpr char kPad[] = "CalcPad";
inline constexpr char kDisplay[] = "Text7";

inline constexpr char kMemoryStoreButton[] = "Command35";
inline constexpr char kMemoryRecallButton[] = "Command38";
inline constexpr char kMemoryClearButton[] = "Command39";
inline constexpr char kClearEntryButton[] = "Command9";
inline constexpr char kBackspaceButton[] = "Command22";

inline constexpr char kReciprocalButton[] = "Command40";
inline constexpr char kSquareRootButton[] = "Command30";
inline constexpr char kSquareButton[] = "Command33";
inline constexpr char kNaturalLogButton[] = "Command37";
inline constexpr char kPercentButton[] = "Command32";
inline constexpr char kExponentialButton[] = "Command36";
inline constexpr char kPiButton[] = "Command31";

inline constexpr char kAddButton[] = "Command23";
inline constexpr char kSubtractButton[] = "Command24";
inline constexpr char kMultiplyButton[] = "Command25";
inline constexpr char kDivideButton[] = "Command26";
// Listed with the operators because its click runs operatorButton(), although it stands among the
// functions at column 1, row 3.
inline constexpr char kPowerButton[] = "Command34";
inline constexpr char kEqualsButton[] = "Command27";

// The digit keys, by their digit.
inline constexpr const char* kDigitButtons[] = {"Command10", "Command11", "Command12", "Command13",
                                                "Command14", "Command15", "Command16", "Command17",
                                                "Command18", "Command19"};
// The button's caption is a comma.
inline constexpr char kPointButton[] = "Command20";
inline constexpr char kChangeSignButton[] = "Command21";

// The conversions are stacked in pairs, with the odd number on top: u1 over u2 in column 1.
inline constexpr char kCmToInButton[] = "Commandu1";
inline constexpr char kInToCmButton[] = "Commandu2";
inline constexpr char kGToOzButton[] = "Commandu3";
inline constexpr char kOzToGButton[] = "Commandu4";
inline constexpr char kKgToLbButton[] = "Commandu5";
inline constexpr char kLbToKgButton[] = "Commandu6";

// The left button of row 7, although its number is the higher one.
inline constexpr char kGetNumberButton[] = "Command29";
inline constexpr char kCopyResultButton[] = "Command28";

// The base converter.
inline constexpr char kConverterFrame[] = "Shape1";
inline constexpr char kDecimalLabel[] = "Label9";
inline constexpr char kHexadecimalLabel[] = "Label10";
inline constexpr char kOctalLabel[] = "Label11";
// The lines between the labels, from the left.
inline constexpr const char* kConverterLines[] = {"Line8", "Line9"};

} // namespace lumarick::names::calc
