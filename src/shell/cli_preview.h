#pragma once

#include <QStringList>
#include <QTextStream>

namespace shell {

// billprint preview --template ID_OR_FULL_NAME [--values FILE.json]
//                   --png OUT.png [--dpi N] [--no-form] [--data-dir DIR]
// Draws the page of one bill as it will print (the template's paper,
// offset and item layout, through the same print job and renderer) over
// the form's picture, into a PNG a clerk can check before using up a form.
// Without --values the kind's sample contents are used. Any failure exits
// non-zero and leaves no file.
int cmdPreview(QStringList args, QTextStream& out, QTextStream& err);

}  // namespace shell
