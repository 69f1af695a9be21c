// The searchable copy of a document's text: one prepared subject per text model, kept until the
// text changes, so repeated searches of a large document neither copy nor check it again.
#pragma once

#include "text/PcreRegex.h"

#include <memory>

class TextModel;

namespace FindSubject {

// The model's whole text as a prepared subject. The same object comes back until the model's
// contents change or the model is destroyed.
std::shared_ptr<const PcreSubject> of(const TextModel& model);
// Forgets the model's subject now, ahead of a change (holders of it keep theirs).
void release(const TextModel& model);

} // namespace FindSubject
