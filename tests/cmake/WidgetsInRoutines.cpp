// A routine that includes a Qt Widgets header: the layer check must stop its compilation
// (Build.ARoutinesLibraryCannotIncludeAQtWidgetsHeader builds it; the suite's build leaves it out).
#include <QtWidgets/QMessageBox>

int widgetsInRoutines()
{
    return QMessageBox::Ok;
}
