#pragma once
// Where quillmark-screenshots writes its pictures: the folder named on its command line.

#include <QString>

namespace qm::screenshots {

// The full path of the picture `name` in that folder.
QString picture(const QString &name);

} // namespace qm::screenshots
