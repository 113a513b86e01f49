#pragma once
class QLineEdit;

namespace tavrin {

// A password box: what is typed shows as "*", whatever the style's own mask character.
void makePasswordField(QLineEdit *edit);

} // namespace tavrin
