#pragma once

#include <string_view>

#include "platform/form_data.h"

namespace olmervane {

// The About window as data.
platform::FormData MakeForm2();

// The lines the About window shows beside the picture, top to bottom.
inline constexpr std::u16string_view kAboutProgramLine = u"برنامج: Olmervane";
inline constexpr std::u16string_view kAboutCreditLine = u"برمجة وإعداد";
inline constexpr std::u16string_view kAboutAuthorLine = u"الشيخ Idrelo Vostrane";
inline constexpr std::u16string_view kAboutLocationLine = u"الواحة - بلاد النخيل";
// 15 Rajab 1425 AH is 31 August 2004.
inline constexpr std::u16string_view kAboutHijriDateLine = u"انتاج: 15/رجب/1425هـ";
inline constexpr std::u16string_view kAboutGregorianDateLine = u"الموافق: 31/أغسطس/2004م";
inline constexpr std::u16string_view kAboutContactIntroLine = u"راسلنا على العنوان التالي";
inline constexpr std::u16string_view kAboutContactLine = u"vostrane@example.com";

}  // namespace olmervane
