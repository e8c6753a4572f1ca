#pragma once

class CFrame;
