/*
 * Writes a catalogue ID into drag data as decimal text under the given MIME type and reads it
 * back, giving none for null data, a missing type or text that is not an integer.
 */
#include "app/CatalogueMime.h"

namespace ardelio {

std::unique_ptr<QMimeData> CatalogueMimeData(const QString& type, int id) {
    auto data = std::make_unique<QMimeData>();
    data->setData(type, QByteArray::number(id));
    return data;
}

std::optional<int> CatalogueId(const QMimeData* data, const QString& type) {
    if (!data || !data->hasFormat(type)) return std::nullopt;
    bool ok = false;
    const int id = data->data(type).trimmed().toInt(&ok);
    return ok ? std::optional<int>(id) : std::nullopt;
}

}  // namespace ardelio
