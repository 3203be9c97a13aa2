/*
 * Judges the green by turning it and the current window text colour into luminances and holding
 * their contrast against a threshold, once High Contrast is ruled out. Each verdict asks the
 * system afresh; nothing is cached.
 */
#include "viridel/color_scheme_check.h"

#include "viridel/color_mode.h"

#include <cmath>

namespace {

// The least contrast of normal text that stays readable for people with low vision.
const double kReadableContrast = 4.5;

bool AskSystemForHighContrast()
{
    // The call needs the structure's size filled in beforehand; a failed query counts as off.
    HIGHCONTRASTW contrast = {sizeof contrast};
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

double LinearChannel(BYTE value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(COLORREF colour)
{
    // The weights add up to 1, so black gives 0 and white 1.
    return 0.2126 * LinearChannel(GetRValue(colour)) + 0.7152 * LinearChannel(GetGValue(colour)) +
           0.0722 * LinearChannel(GetBValue(colour));
}

}  // namespace

HighContrastQuery g_pfnIsHighContrastOn = AskSystemForHighContrast;

double ContrastRatio(COLORREF first, COLORREF second)
{
    const double a = RelativeLuminance(first), b = RelativeLuminance(second);
    // The lighter colour goes on top, so argument order does not matter; 0.05 keeps the divisor
    // above zero. Black and white give 1.05 / 0.05 = 21.
    return a > b ? (a + 0.05) / (b + 0.05) : (b + 0.05) / (a + 0.05);
}

GreenVerdict JudgeGreen()
{
    if (g_pfnIsHighContrastOn())
        return GreenVerdict::HIGH_CONTRAST;
    // Black text reaches about 16 on the green and passes; white reaches about 1.3 and is refused.
    if (ContrastRatio(GetSysColor(COLOR_WINDOWTEXT), VIRIDEL_GREEN) < kReadableContrast)
        return GreenVerdict::LIGHT_TEXT;
    return GreenVerdict::ALLOWED;
}

const wchar_t *GreenRefusedText(GreenVerdict verdict)
{
    switch (verdict) {
    case GreenVerdict::HIGH_CONTRAST:
        return L"高对比度已开启，窗口颜色由高对比度主题决定，视力保护色不作更改。"
               L"关闭高对比度后可再使用视力保护色。";
    case GreenVerdict::LIGHT_TEXT:
        return L"当前配色的文字颜色较浅，在豆沙绿背景上难以看清，视力保护色不作更改。"
               L"换用深色文字的配色后可再使用视力保护色。";
    case GreenVerdict::ALLOWED:
        break;
    }
    return nullptr;
}
