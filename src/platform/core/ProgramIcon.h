#pragma once
#include <QIcon>
#include <QImage>

// The program's icon: a green tile with a white plate and the letter "K". One drawing serves the
// windows of the running program and the desktop's application menu, whose picture files are drawn
// from it at build time.
namespace ProgramIcon {

// The icon drawn at `size` × `size` pixels with a transparent background. Needs a running
// QGuiApplication (the letter is set in a font).
QImage draw(int size);

// The icon at the usual window and toolbar sizes.
QIcon icon();

}  // namespace ProgramIcon
