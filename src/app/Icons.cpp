#include "app/Icons.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QString>

// The icons are compiled into the app's static library, where nothing else
// would make the linker keep them: this call pulls them into every program
// that links the icons, and registers them before main runs.
static void InitIconResources() { Q_INIT_RESOURCE(icons); }
[[maybe_unused]] static const bool kIconResourcesReady = (InitIconResources(), true);

namespace tarvel {
namespace {

constexpr int kSize = 16;

QPixmap Pixmap(const QString& name) { return QIcon(name).pixmap(kSize, kSize); }

}  // namespace

QIcon RowIcon(int32_t icon, int32_t stateIcon) {
  static QHash<int32_t, QIcon> made;
  const int32_t key = icon * 16 + (stateIcon + 1);
  if (const auto found = made.constFind(key); found != made.constEnd()) return *found;
  QPixmap both(2 * kSize, kSize);
  both.fill(Qt::transparent);
  QPainter painter(&both);
  if (stateIcon >= 0)
    painter.drawPixmap(0, 0, Pixmap(QStringLiteral(":/icons/state-%1.svg").arg(stateIcon)));
  painter.drawPixmap(kSize, 0, Pixmap(QStringLiteral(":/icons/row-%1.svg").arg(icon)));
  painter.end();
  return *made.insert(key, QIcon(both));
}

QIcon ProgramIcon() { return QIcon(QStringLiteral(":/icons/tarvel.svg")); }

}  // namespace tarvel
