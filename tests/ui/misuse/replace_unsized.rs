// `project_replace` takes and returns values, so it exists where the last field, the one that
// may be unsized, is `Sized`: a call for an unsized one fails at the call, and a field that is
// never `Sized` fails at the field.
use std::pin::Pin;

use kelvane::kelvane;

#[kelvane(project_replace)]
struct Packet<T: ?Sized> {
    #[pin]
    head: u8,
    tail: T,
}

#[allow(unreachable_code)]
fn replace(packet: Pin<&mut Packet<[u8]>>) {
    let _ = packet.project_replace(todo!());
}

#[kelvane(project_replace)]
struct Unsized {
    head: u8,
    tail: [u8],
}

fn main() {}
