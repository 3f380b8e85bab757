// The baseline of the start-up benchmark: a bare toolkit program that shows one 800 x 600
// picture in a borderless window, and nothing else.
#include <QApplication>
#include <QLabel>
#include <QPixmap>

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  QLabel label;
  label.setWindowFlags(Qt::FramelessWindowHint);
  label.setPixmap(QPixmap(argc > 1 ? argv[1] : "picture.jpg").scaled(800, 600));
  label.resize(800, 600);
  label.show();
  return app.exec();
}
