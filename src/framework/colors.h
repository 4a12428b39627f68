#pragma once

#include <QColor>

// The toolkit's named colours the windows are painted with.
namespace tarn::framework::colors {

inline const QColor red{255, 0, 0};
inline const QColor green{0, 128, 0};
inline const QColor lime{0, 255, 0};
inline const QColor olive{128, 128, 0};
inline const QColor fuchsia{255, 0, 255};
inline const QColor blue{0, 0, 255};
inline const QColor aqua{0, 255, 255};
inline const QColor yellow{255, 255, 0};
inline const QColor moneyGreen{192, 220, 192};
inline const QColor skyBlue{166, 202, 240};
inline const QColor cream{255, 251, 240};
inline const QColor white{255, 255, 255};
inline const QColor orange{255, 128, 64};
/// The system's tooltip background.
QColor infoBackground();
/// The system's button face.
QColor buttonFace();

} // namespace tarn::framework::colors
