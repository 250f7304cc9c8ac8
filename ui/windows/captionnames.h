#pragma once

class QWidget;

// Names each control of the window that has a caption (a label whose buddy it is)
// by that caption, as a screen reader should read it: "Convert to" for the format
// list rather than the format chosen in it. The colon and runs of spaces go.
void NameControlsByCaptions(QWidget *window);
