// The calculator's numbers: any text reads without harm, and what is written reads back as the
// same number, so writing it again gives the same text.
#include "calc/NumberText.h"
#include "core/LeadingNumber.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using lumarick::LeadingNumber::calculatorNumber;
using lumarick::NumberText::write;
using lumarick::NumberText::writeWhole;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto reading = calculatorNumber(text);
    if (reading.overflow || !std::isfinite(reading.value))
        return 0;
    const QString written = write(reading.value);
    const auto again = calculatorNumber(written);
    if (again.overflow || write(again.value) != written)
        std::abort();
    writeWhole(reading.value, 16);
    writeWhole(reading.value, 8);
    return 0;
}
