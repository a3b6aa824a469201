/*
 * Hands the bytes to ReplaceFile and turns its failures into the window's two messages: a failure
 * at the Open step names the absolute path, a failure at another step gives the save message.
 */
#include "platform/TextFile.h"

#include <QFile>
#include <QFileInfo>

#include "files/ReplacingFile.h"
#include "platform/Errors.h"

namespace platform {

void WriteTextFile(const QString& fileName, std::string_view bytes)
{
    try {
        quorvane::files::ReplaceFile(QFile::encodeName(fileName).toStdString(), bytes);
    } catch (const quorvane::files::Error& error) {
        if (error.step() == quorvane::files::Step::Open)
            throw Error("Cannot create file " +
                        QFileInfo(fileName).absoluteFilePath().toLocal8Bit().toStdString());
        throw Error("Failed to Save Stream");
    }
}

} // namespace platform
