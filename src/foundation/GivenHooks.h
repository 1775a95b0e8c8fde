#pragma once

// Services handed over in part: a hook that is given replaces the one kept, one left empty keeps it.

namespace kvw {

template <typename Hook> void TakeIfGiven(Hook& kept, const Hook& given)
{
    if (given)
        kept = given;
}

}  // namespace kvw
