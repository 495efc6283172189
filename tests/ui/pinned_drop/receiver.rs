use std::pin::Pin;

use kelvane::{kelvane, pinned_drop};

macro_rules! wrong_receiver {
    ($($name:ident($($receiver:tt)*))*) => {$(
        #[kelvane(PinnedDrop)]
        struct $name {
            #[pin]
            field: u8,
        }

        #[pinned_drop]
        impl PinnedDrop for $name {
            fn drop($($receiver)*) {}
        }
    )*};
}

wrong_receiver! {
    MutRef(&mut self)
    SharedRef(&self)
    Value(self)
    MutValue(mut self)
    Boxed(self: Box<Self>)
    PinShared(self: Pin<&Self>)
    PinBox(self: Pin<Box<Self>>)
    PinNamedType(self: Pin<&mut PinNamedType>)
    PinTwoArguments(self: Pin<&mut Self, u8>)
    NotPin(self: Box<&mut Self>)
    Typed(this: Pin<&mut Self>)
}

#[kelvane(PinnedDrop)]
struct RemovedReceiver {
    #[pin]
    field: u8,
}

#[pinned_drop]
impl PinnedDrop for RemovedReceiver {
    fn drop(#[cfg_attr(all(), cfg(any()))] self: Pin<&mut Self>) {}
}

fn main() {}
