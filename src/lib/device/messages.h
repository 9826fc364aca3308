#pragma once
// The device layer's texts for the user.

namespace harvik::device {

// Shown (caption "Инициализация", error icon) when the start finds no device, the option
// MessageNoInit is on and no data are shown.
inline constexpr const char* kDeviceInitCaption = "Инициализация";
inline constexpr const char* kDeviceInitFailedText =
    "Не удалось выполнить инициализацию устройства.\n"
    "Возможно, устройство не подключено или занято другим приложением.";

} // namespace harvik::device
