// The window's pointer and busy mark, and the hand cursor read from the program's .cur file.
#include "app/busypointer.h"

#include "platform/failure.h"

#include <QFile>
#include <QPixmap>
#include <QWidget>
#include <QtEndian>

namespace tv {

void BusyPointer::setPointerMode(int mode)
{
    m_mode = mode;
    if (mode == PointerHourglass)
        m_window.setCursor(Qt::WaitCursor);
    else if (mode == PointerCustom && m_handCursor)
        m_window.setCursor(*m_handCursor);
    else
        m_window.unsetCursor();
}

void BusyPointer::handRule()
{
    if (m_mode != PointerHourglass)
        setPointerMode(PointerCustom);
}

void BusyPointer::arrowRule()
{
    if (m_mode != PointerHourglass)
        setPointerMode(PointerDefault);
}

void BusyPointer::loadHandCursor(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("The cursor \"%1\" could not be read").arg(path));
    const QByteArray bytes = file.readAll();
    QPixmap image;
    // A .cur file keeps the hot spot where an icon keeps its colour planes and depth.
    if (bytes.size() < 22 || qFromLittleEndian<quint16>(bytes.constData() + 2) != 2 ||
        !image.loadFromData(bytes, "CUR"))
        throw Failure(QStringLiteral("Invalid picture: \"%1\"").arg(path));
    const int hotX = qFromLittleEndian<quint16>(bytes.constData() + 10);
    const int hotY = qFromLittleEndian<quint16>(bytes.constData() + 12);
    m_handCursor = QCursor(image, hotX, hotY);
}

} // namespace tv
