#pragma once

class QLayout;

// Empties a layout that is built again: its items go, nested layouts with all they hold, and
// every widget in it is hidden at once and deleted once the event loop is back, so that a widget
// whose signal started the rebuild outlives its own handler.
void clearLayout(QLayout *layout);
