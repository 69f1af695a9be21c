// The digits field: the key rule and the digits-only validator.
#include "controls/ui/NumberTextField.h"

#include "controls/NumberTextFieldRules.h"

#include <QKeyEvent>
#include <QValidator>

namespace {

// Strips what is not a digit instead of refusing the whole change, so that a paste of mixed
// text keeps its digits.
class DigitsValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        input = NumberTextFieldRules::digitsOnly(input, &pos);
        return Acceptable;
    }
};

} // namespace

NumberTextField::NumberTextField(QWidget* parent) : QLineEdit(parent) {
    setValidator(new DigitsValidator(this));
}

void NumberTextField::keyPressEvent(QKeyEvent* event) {
    if (NumberTextFieldRules::keyAllowed(event->key(), event->text(), event->modifiers())) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
}
