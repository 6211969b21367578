#pragma once

#include <QString>

namespace TextLines {

// The lines a page shows for `text`: its line breaks, and one more when text follows the last
// of them (0 for an empty text). A line break is whatever the page's text cursor turns into a
// new paragraph (LF, CR, CR LF counted once, U+2029 and the frame marks U+FDD0 and U+FDD1) or
// the line separator U+2028; each costs the page the same to lay out.
qsizetype count(const QString &text);

}  // namespace TextLines
