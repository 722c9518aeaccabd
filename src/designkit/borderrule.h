#pragma once

class QWidget;

// A line one point high in the border colour, across the width and `inset` in from both ends:
// the rule between the parts of a sheet or the rows of a list.
QWidget *borderRule(int inset = 0);
