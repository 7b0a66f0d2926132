// The check run's modal progress window.
#pragma once
