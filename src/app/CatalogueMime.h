#pragma once
// What a drag from the catalogue lists carries: the catalogue ID of an element or of a tile, as
// decimal text under a MIME type of the program's own.

#include <QMimeData>
#include <QString>

#include <memory>
#include <optional>

namespace ardelio {

inline const QString kElementMimeType = QStringLiteral("application/x-ardelio-element");
inline const QString kTileMimeType = QStringLiteral("application/x-ardelio-tile");

// A drag payload of that type carrying the ID.
std::unique_ptr<QMimeData> CatalogueMimeData(const QString& type, int id);
// The ID a payload carries under that type; none when it carries none or no whole number.
std::optional<int> CatalogueId(const QMimeData* data, const QString& type);

}  // namespace ardelio
