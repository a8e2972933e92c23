#include "EngineSurface.h"

#include <QOpenGLContext>
#include <QQuickWidget>

void PrepareEngineSurface(QWidget* widget) {
    const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    if (!shared || !shared->isValid())
        return;
    auto* surface = new QQuickWidget(widget);
    surface->setObjectName(QStringLiteral("engineSurface"));
    surface->hide();
}
