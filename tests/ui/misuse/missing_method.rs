// A call of a projection method that the arguments do not ask for names the argument that does;
// the uses of its result report nothing more.
use std::pin::Pin;

use kelvane::kelvane;

#[kelvane]
enum Unnamed<F> {
    Running(#[pin] F),
    Done(u8),
}

#[kelvane(project = OnlyMutProj)]
enum OnlyMut<F> {
    Running(#[pin] F),
    Done(u8),
}

#[kelvane]
struct Buffered<S> {
    #[pin]
    stream: S,
    buffer: Vec<u8>,
}

// Without a name, `project_replace` is refused on an enum, so the other names stand alone.
#[kelvane(project = NoOwnedProj, project_ref = NoOwnedRef)]
enum NoOwned {
    A(#[pin] u8),
}

fn unnamed<F>(state: Pin<&mut Unnamed<F>>) -> u8 {
    let this = state.project();
    *this.done
}

fn only_mut<F>(state: Pin<&OnlyMut<F>>) -> bool {
    let done = state.project_ref();
    matches!(done, OnlyMutProj::Done(_))
}

fn not_requested<S>(buffered: Pin<&mut Buffered<S>>, stream: S) -> Vec<u8> {
    buffered
        .project_replace(Buffered { stream, buffer: Vec::new() })
        .buffer
}

fn enum_not_requested(value: Pin<&mut NoOwned>) {
    let _ = value.project_replace(NoOwned::A(1));
}

fn main() {}
