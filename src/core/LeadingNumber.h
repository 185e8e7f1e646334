#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace lumarick {

// The leading number of a text, read by three grammars side by side. They differ on purpose, and
// the tests pin every difference: each reads the texts of its own place as users and stores have
// always had them read, and merging them would change what some text means.
// - The calculator's (display, clipboard, drops) must tell an overflow, which ends in "Error!"; its
//   "&H" and "&O" numbers are 32-bit, so "&HFFFF" is 65535; "D" is no exponent; a carriage return
//   ends the number.
// - The Timer's time boxes count whole seconds: decimal digits only, blanks only before the sign,
//   "5.9" is 5, and no "&H", exponent or overflow (far values are held at kTimeBoxLimit).
// - Stored settings are read by store::NumericValue: it never fails (an overflow reads 0), skips
//   carriage returns too, reads "&H" numbers of up to 16 bits as signed 16-bit ("&HFFFF" is -1) and
//   "D" as an exponent. It stays in the store, which reads its own numbers and knows no Qt.
namespace LeadingNumber {

// What reading a calculator's text found. A text without a number at its start reads as 0.
struct Reading {
    double value = 0;
    bool overflow = false; // the number does not fit a double (or 32 bits after "&H"/"&O")
};

// The calculator's: blanks skipped, an optional sign, digits with at most one ".", an optional
// exponent ("E" or "e", a sign, digits); blanks, tabs and line feeds inside it are skipped and
// reading stops at the first character that does not fit ("," included). "&H" and "&O" read
// hexadecimal and octal whole numbers of up to 32 bits; bit 31 set makes them negative.
Reading calculatorNumber(QStringView text);

// Time-box values far beyond any time are held at this magnitude.
constexpr qint64 kTimeBoxLimit = 1'000'000'000'000'000;

// A time box's: blanks and tabs skipped, an optional sign, the decimal digits; 0 when there is
// none.
qint64 timeBoxNumber(const QString& text);

} // namespace LeadingNumber

} // namespace lumarick
