// cardsim: a simulated controller card for manual trials.
//   cardsim [--tcp PORT] [--udp PORT] [--pty] [--bind ADDRESS] [--mode normal|late|never|badsum|error|fragments|drop]
//           [--delay MS] [--error CODE] [--fragment BYTES] [--gap MS]
// It prints where it listens and one line per frame it receives.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include "cardsim.h"

using namespace tavrino::cardsim;

// Exits with 2 for an unknown mode or when no channel is asked for, with 1 when a channel cannot
// be opened, and otherwise with the event loop's own result. The options are checked first, then
// the channels are opened, and only then does the loop run.
int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCommandLineParser p;
  p.setApplicationDescription(QStringLiteral("Simulated LED controller card"));
  p.addHelpOption();
  const QCommandLineOption tcp(QStringLiteral("tcp"), QStringLiteral("Listen on this TCP port."), QStringLiteral("port"));
  const QCommandLineOption udp(QStringLiteral("udp"), QStringLiteral("Listen on this UDP port."), QStringLiteral("port"));
  const QCommandLineOption pty(QStringLiteral("pty"), QStringLiteral("Open a pseudo-terminal as the serial line."));
  const QCommandLineOption bind(QStringLiteral("bind"), QStringLiteral("Local address (default 127.0.0.1)."),
                                QStringLiteral("address"), QStringLiteral("127.0.0.1"));
  const QCommandLineOption mode(QStringLiteral("mode"), QStringLiteral("How to answer."), QStringLiteral("mode"),
                                QStringLiteral("normal"));
  const QCommandLineOption delay(QStringLiteral("delay"), QStringLiteral("Delay of late answers."), QStringLiteral("ms"),
                                 QStringLiteral("1000"));
  const QCommandLineOption error(QStringLiteral("error"), QStringLiteral("Card error code."), QStringLiteral("code"),
                                 QStringLiteral("3"));
  const QCommandLineOption fragment(QStringLiteral("fragment"), QStringLiteral("Bytes per answer fragment."),
                                    QStringLiteral("bytes"), QStringLiteral("1"));
  const QCommandLineOption gap(QStringLiteral("gap"), QStringLiteral("Pause between fragments."), QStringLiteral("ms"),
                               QStringLiteral("20"));
  p.addOptions({tcp, udp, pty, bind, mode, delay, error, fragment, gap});
  p.process(app);

  QTextStream out(stdout);
  TCardSim sim;
  // QHostAddress parses numeric addresses only and looks nothing up, so a host name such as
  // "localhost" gives a null address here.
  const QHostAddress address(p.value(bind));
  // Held has no name here because its replies wait for ReleaseHeld, which this program never
  // calls.
  static const std::pair<const char*, TReplyMode> kModes[] = {
      {"normal", TReplyMode::Normal}, {"late", TReplyMode::Late},     {"never", TReplyMode::Never},
      {"badsum", TReplyMode::BadChecksum}, {"error", TReplyMode::CardError}, {"fragments", TReplyMode::Fragments},
      {"drop", TReplyMode::Drop}};
  bool known = false;
  // Matches the whole name, case included. The names differ from one another, so at most one entry
  // applies and the loop needs no break.
  for (const auto& [name, m] : kModes)
    if (p.value(mode) == QLatin1String(name)) {
      sim.Behaviour.Mode = m;
      known = true;
    }
  if (!known) {
    out << "unknown mode " << p.value(mode) << Qt::endl;
    return 2;
  }
  // These four are set whatever the mode is. toInt reads decimal and gives 0 for text it cannot
  // parse.
  sim.Behaviour.DelayMs = p.value(delay).toInt();
  // The cast keeps the low eight bits: 259 becomes 3.
  sim.Behaviour.ErrorCode = uint8_t(p.value(error).toInt());
  sim.Behaviour.FragmentSize = p.value(fragment).toInt();
  sim.Behaviour.FragmentGapMs = p.value(gap).toInt();

  if (p.isSet(tcp)) {
    // The comma operator prints the message first and then makes 1 the return value. With port 0
    // the system picks the port, so the line below prints TcpPort() and not the option's text.
    if (!sim.ListenTcp(address, quint16(p.value(tcp).toUInt()))) return out << "cannot listen on TCP" << Qt::endl, 1;
    out << "TCP " << address.toString() << ':' << sim.TcpPort() << Qt::endl;
  }
  if (p.isSet(udp)) {
    if (!sim.ListenUdp(address, quint16(p.value(udp).toUInt()))) return out << "cannot listen on UDP" << Qt::endl, 1;
    out << "UDP " << address.toString() << ':' << sim.UdpPort() << Qt::endl;
  }
  if (p.isSet(pty)) {
    if (!sim.OpenPty()) return out << "cannot open a pseudo-terminal" << Qt::endl, 1;
    out << "serial " << sim.PtyPath() << Qt::endl;
  }
  // showHelp ends the process, so the code below runs only with at least one channel open.
  if (!p.isSet(tcp) && !p.isSet(udp) && !p.isSet(pty)) p.showHelp(2);
  // Set before exec, since Qt's sockets and notifiers report from the event loop. The lambda holds
  // a reference to out, which is declared before sim and so outlives it. Qt::endl flushes, so each
  // frame shows at once even when the output goes to a pipe.
  sim.OnFrame = [&out](const TReceivedFrame& f) {
    out << (f.ChecksumOK ? "frame " : "bad frame ") << f.Frame.toHex(' ').toUpper() << Qt::endl;
  };
  return app.exec();
}
