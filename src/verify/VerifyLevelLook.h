#pragma once

#include <QPixmap>
#include <QString>

#include "verify/VerifyVerdict.h"

class QWidget;

// How the level of a verification looks wherever the program shows one: the bar under a page
// and the file dialog's result box.
//
// The colours come from a style sheet set on the widget itself. A palette would not hold: the
// toolkit's style-sheet style, which the application's style sheet (css/default.css) puts in
// charge, gives a widget back the palette it had when it was polished whenever the widget moves
// to another parent, as a bar does when the page takes it; and a rule of the application's
// style sheet would win over it. A widget's own style sheet wins over the application's and is
// applied again on every polish. The text colour is set with the background, so the text stays
// dark on the light colours under a dark desktop palette.
//
// Colour is not the only sign: each level has a word and an icon of a shape of its own (a tick
// in a circle, an exclamation mark in a triangle, a cross in an octagon, a dash in a ring), for
// readers who do not tell the colours apart.

// Gives `widget` the colours of `level`: its background, and the text colour on it and on every
// label inside it. Replaces the widget's own style sheet.
void setVerifyLevelLook(QWidget *widget, verify_label_status level);

// The text colour on the background of every level: "#1a1a1a".
QString verifyTextColor();

// The level's word: translated "good", "partly", "bad" or "none".
QString verifyLevelWord(verify_label_status level);

// The level's icon, `size` pixels square on a screen of `devicePixelRatio`.
QPixmap verifyLevelIcon(verify_label_status level, int size, qreal devicePixelRatio);
