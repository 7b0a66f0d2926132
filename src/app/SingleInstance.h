// Keeps Tarvel to one running instance per user.
#pragma once
