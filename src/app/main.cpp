#include "main_window.h"
#include "change_history.h"
#include "guard.h"
#include "polish_dialogs.h"
#include "rtf.h"
#include "single_instance.h"
#include "store_folder.h"
#include "window_numbers.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    // A second copy ends at once, shows nothing and leaves the running one alone.
    if (!tarn::app::acquireSingleInstance())
        return 0;

    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Tarn"_s);
    QApplication::setOrganizationName(u"Tarn"_s);
    QApplication::setApplicationVersion(u"1.0.0.0"_s);
    QApplication::setWindowIcon(QIcon(u":/tarn/icon.svg"_s));
    tarn::app::installPolishQtDialogs();
    tarn::session::showDataNotices();
    tarn::data::setPlainTextReader(&tarn::richtext::toPlainText);

    // A setting that names a missing folder leaves the working folder; the sign-in then says what is missing.
    tarn::app::enterStoreFolder();
    tarn::app::registerWindowFactories();
    tarn::app::mainWindow = new tarn::app::MainWindow();
    tarn::app::mainWindow->setAttribute(Qt::WA_DeleteOnClose);
    tarn::app::mainWindow->show();
    app.exec();
    return 0;
}
