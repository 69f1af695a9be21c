// Identifiers made from the local date and time, as themes and formatting sets carry them.
#pragma once

#include <QString>

#include <functional>

namespace DateTimeID {

// The current local date and time as "yyyy-MM-dd HH:mm:ss".
QString now();

// The identifier one second after `id`, read as a plain clock text with no time zone, so that a
// local time that a daylight-saving change skips still advances by one second. A text that is not
// such an identifier gives now().
QString nextSecond(const QString& id);

// `id`, advanced one second at a time while `taken` says another entry has it.
QString makeUnique(const QString& id, const std::function<bool(const QString&)>& taken);

} // namespace DateTimeID
