#pragma once

// The project's pages on the web, opened in the desktop's browser. Each address is kept here
// and nowhere else.
namespace ProjectLinks {

inline constexpr const char *tutorial = "https://sealpad.org/docu.html";
inline constexpr const char *translate = "https://sealpad.org/docu_translate.html";
inline constexpr const char *contact = "https://sealpad.org/contact.html";
inline constexpr const char *mailingList = "https://sealpad.org/mailinglist.html";

}  // namespace ProjectLinks
