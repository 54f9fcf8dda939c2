// The ATK interfaces of the kinds of atk_object.h, a file for each, each
// given to g_type_add_interface_static as its interface_init:
// - AtkComponent (atk_component.cpp): the place on the screen of a window,
//   a control and a notification, and a button's taking of the focus;
// - AtkAction (atk_action.cpp): a button's click;
// - AtkText (atk_text.cpp): a label's caption as text, by unit and as
//   drawn.
#pragma once

#include "accessibility_libraries.h"

class Fl_Widget;

void InitWindowComponent(gpointer iface, gpointer data);
void InitLabelComponent(gpointer iface, gpointer data);
void InitButtonComponent(gpointer iface, gpointer data);
void InitNotificationComponent(gpointer iface, gpointer data);
// Where the widget's window is, in the coordinates asked for: 0, 0 for the
// window's own.
void WindowOrigin(const Fl_Widget& widget, AtkCoordType coordinates, int& x, int& y);

void InitButtonAction(gpointer iface, gpointer data);
// A click asked for and not yet made is dropped, as its button's object goes.
void CancelClick(AtkObject* button);

void InitLabelText(gpointer iface, gpointer data);
