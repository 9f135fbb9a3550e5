#pragma once
// The pictures of the window's commands and header images, drawn as vector pictograms so that
// they stay sharp at any screen scale.

#include <QIcon>

namespace ardelio {

enum class Pictogram {
    NewRoom,
    DeleteElement,
    CollisionOn,
    CollisionOff,
    Report,
    LoadProject,
    SaveProject,
    SaveView,
    Photo,  // a camera with the sun: the path-traced photo
    ZoomIn,
    ZoomOut,
    Help,
    TileSettings,
    RaiseElement,
    LowerElement,
    Undo,
    Redo,
    PlanMode,
    View3DMode,
    Close,
    Minimise,
    WholeSurfaceTiles,  // tiles over a whole wall band or floor
    SingleTile,         // one tile on a cell of a band
};

// The pictogram on a transparent square; light draws it for a dark background.
QIcon PictogramIcon(Pictogram pictogram, bool light = false);
// The header's mode images: the mode's pictogram, with a marked frame when the mode is current.
QPixmap ModeImage(Pictogram mode, bool marked, int size);

}  // namespace ardelio
