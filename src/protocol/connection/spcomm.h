#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/base/errors.h"

namespace tavrino {

class ECommsError : public Exception {
 public:
  using Exception::Exception;
};

enum class TParity { None, Odd, Even, Mark, Space };
enum class TStopBits { _1, _1_5, _2 };
enum class TByteSize { _5, _6, _7, _8 };
enum class TDtrControl { DtrEnable, DtrDisable, DtrHandshake };
enum class TRtsControl { RtsEnable, RtsDisable, RtsHandshake, RtsTransmissionAvailable };

// Modem event codes of OnModemStateChange; both may be set together.
inline constexpr uint32_t kModemEventRing = 4;
inline constexpr uint32_t kModemEventRlsd = 8;

// Port error flags of OnReceiveError, with the values card tools have always logged.
inline constexpr uint32_t CE_RXOVER = 0x0001;
inline constexpr uint32_t CE_OVERRUN = 0x0002;
inline constexpr uint32_t CE_RXPARITY = 0x0004;
inline constexpr uint32_t CE_FRAME = 0x0008;
inline constexpr uint32_t CE_BREAK = 0x0010;

// Modem status word of GetModemState.
inline constexpr uint32_t MS_CTS_ON = 0x0010;
inline constexpr uint32_t MS_DSR_ON = 0x0020;
inline constexpr uint32_t MS_RING_ON = 0x0040;
inline constexpr uint32_t MS_RLSD_ON = 0x0080;

// One receive run carries at most this many bytes.
inline constexpr int kCommReadBufferSize = 2048;

class TComm;
using TReceiveDataEvent = std::function<void(TComm* Sender, const QByteArray& Buffer)>;
using TCommNotifyEvent = std::function<void(TComm* Sender)>;
using TReceiveErrorEvent = std::function<void(TComm* Sender, uint32_t EventMask)>;
using TModemStateChangeEvent = std::function<void(TComm* Sender, uint32_t ModemEvent)>;
using TSendDataEmptyEvent = std::function<void(TComm* Sender)>;

// What the reader and writer threads share with the component while the port is open.
struct TCommShared;

class TReadThread {
 public:
  explicit TReadThread(std::shared_ptr<TCommShared> shared);
  ~TReadThread();
  void Resume();
  void Join();

 private:
  void Execute();
  std::shared_ptr<TCommShared> FShared;
  std::thread FThread;
};

class TWriteThread {
 public:
  explicit TWriteThread(std::shared_ptr<TCommShared> shared);
  ~TWriteThread();
  void Resume();
  void Join();
  // Queues a write request; false when the wake-up cannot be signalled.
  bool Post(QByteArray data);

 private:
  void Execute();
  bool WriteBuffer(const char* data, qsizetype count);
  std::shared_ptr<TCommShared> FShared;
  std::thread FThread;
};

// A serial port on POSIX termios. Reading and writing run on two threads of their own; every event
// is delivered on the thread that created the component, in the order the threads raised them.
class TComm {
 public:
  TComm();
  // Stops the port when the owner has not: the threads must never outlive the component.
  ~TComm();
  TComm(const TComm&) = delete;
  TComm& operator=(const TComm&) = delete;

  void StartComm();
  void StopComm();
  // Queues the bytes for the writer thread; true means queued, not sent.
  bool WriteCommData(const char* pDataToWrite, uint16_t dwSizeofDataToWrite);
  uint32_t GetModemState() const;

  bool Opened() const { return hCommFile >= 0; }
  bool SendDataEmpty() const;

  // The device opened: an absolute path as it is, any other name under /dev.
  static QString DevicePath(const QString& commName);

  const QString& CommName() const { return FCommName; }
  void SetCommName(const QString& v) { FCommName = v; }
  uint32_t BaudRate() const { return FBaudRate; }
  void SetBaudRate(uint32_t v);
  // A speed the line can be set to; any other leaves the line at the speed it had.
  static bool IsBaudRate(uint32_t v);
  bool ParityCheck() const { return FParityCheck; }
  void SetParityCheck(bool v);
  bool Outx_CtsFlow() const { return FOutx_CtsFlow; }
  void SetOutx_CtsFlow(bool v);
  bool Outx_DsrFlow() const { return FOutx_DsrFlow; }
  void SetOutx_DsrFlow(bool v);
  TDtrControl DtrControl() const { return FDtrControl; }
  void SetDtrControl(TDtrControl v);
  bool DsrSensitivity() const { return FDsrSensitivity; }
  void SetDsrSensitivity(bool v);
  bool TxContinueOnXoff() const { return FTxContinueOnXoff; }
  void SetTxContinueOnXoff(bool v);
  bool Outx_XonXoffFlow() const { return FOutx_XonXoffFlow; }
  void SetOutx_XonXoffFlow(bool v);
  bool Inx_XonXoffFlow() const { return FInx_XonXoffFlow; }
  void SetInx_XonXoffFlow(bool v);
  bool ReplaceWhenParityError() const { return FReplaceWhenParityError; }
  void SetReplaceWhenParityError(bool v);
  bool IgnoreNullChar() const { return FIgnoreNullChar; }
  void SetIgnoreNullChar(bool v);
  TRtsControl RtsControl() const { return FRtsControl; }
  void SetRtsControl(TRtsControl v);
  uint16_t XonLimit() const { return FXonLimit; }
  void SetXonLimit(uint16_t v);
  uint16_t XoffLimit() const { return FXoffLimit; }
  void SetXoffLimit(uint16_t v);
  TByteSize ByteSize() const { return FByteSize; }
  void SetByteSize(TByteSize v);
  TParity Parity() const { return FParity; }
  void SetParity(TParity v) { FParity = v; }
  TStopBits StopBits() const { return FStopBits; }
  void SetStopBits(TStopBits v);
  uint8_t XonChar() const { return FXonChar; }
  void SetXonChar(uint8_t v);
  uint8_t XoffChar() const { return FXoffChar; }
  void SetXoffChar(uint8_t v);
  uint8_t ReplacedChar() const { return FReplacedChar; }
  void SetReplacedChar(uint8_t v);
  uint32_t ReadIntervalTimeout() const { return FReadIntervalTimeout; }
  void SetReadIntervalTimeout(uint32_t v);
  uint32_t ReadTotalTimeoutMultiplier() const { return FReadTotalTimeoutMultiplier; }
  void SetReadTotalTimeoutMultiplier(uint32_t v);
  uint32_t ReadTotalTimeoutConstant() const { return FReadTotalTimeoutConstant; }
  void SetReadTotalTimeoutConstant(uint32_t v);
  uint32_t WriteTotalTimeoutMultiplier() const { return FWriteTotalTimeoutMultiplier; }
  void SetWriteTotalTimeoutMultiplier(uint32_t v);
  uint32_t WriteTotalTimeoutConstant() const { return FWriteTotalTimeoutConstant; }
  void SetWriteTotalTimeoutConstant(uint32_t v);

  TReceiveDataEvent OnReceiveData;
  TCommNotifyEvent OnRequestHangup;
  TReceiveErrorEvent OnReceiveError;
  TModemStateChangeEvent OnModemStateChange;
  TSendDataEmptyEvent OnSendDataEmpty;

 private:
  friend class TReadThread;
  friend class TWriteThread;
  friend struct TCommShared;

  void ApplyCommState();
  void ApplyCommTimeouts();
  void StopReadThread();
  void StopWriteThread();
  void ReleaseOpening();
  template <typename T>
  void SetLineSetting(T& field, T v) {
    if (field == v) return;
    field = v;
    if (Opened()) ApplyCommState();
  }
  void SetTimeout(uint32_t& field, uint32_t v);

  std::unique_ptr<TReadThread> ReadThread;
  std::unique_ptr<TWriteThread> WriteThread;
  int hCommFile = -1;
  int hCloseEvent = -1;
  // Events raised on the threads are posted to this object, which lives on the creating thread.
  std::unique_ptr<QObject> FHWnd;
  std::shared_ptr<TCommShared> FShared;

  QString FCommName = QStringLiteral("COM2");
  uint32_t FBaudRate = 9600;
  bool FParityCheck = false;
  bool FOutx_CtsFlow = false;
  bool FOutx_DsrFlow = false;
  TDtrControl FDtrControl = TDtrControl::DtrEnable;
  bool FDsrSensitivity = false;
  bool FTxContinueOnXoff = true;
  bool FOutx_XonXoffFlow = true;
  bool FInx_XonXoffFlow = true;
  bool FReplaceWhenParityError = false;
  bool FIgnoreNullChar = false;
  TRtsControl FRtsControl = TRtsControl::RtsEnable;
  uint16_t FXonLimit = 500;
  uint16_t FXoffLimit = 500;
  TByteSize FByteSize = TByteSize::_8;
  TParity FParity = TParity::None;
  TStopBits FStopBits = TStopBits::_1;
  uint8_t FXonChar = 0x11;
  uint8_t FXoffChar = 0x13;
  uint8_t FReplacedChar = 0;
  uint32_t FReadIntervalTimeout = 100;
  uint32_t FReadTotalTimeoutMultiplier = 0;
  uint32_t FReadTotalTimeoutConstant = 0;
  uint32_t FWriteTotalTimeoutMultiplier = 0;
  uint32_t FWriteTotalTimeoutConstant = 0;
};

}  // namespace tavrino
