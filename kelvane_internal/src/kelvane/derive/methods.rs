//! The projection methods: what their template call needs, and the stand-ins of the methods
//! that the arguments leave out.

use super::context::Context;
use crate::syntax::{is_name, Ident, Span, TokenStream};
use crate::utils::type_and_const_params;

/// A method that a call may name but the item does not have: a projection method that the
/// item's arguments do not ask for, or with `PinnedDrop` the routine's `drop`, which only the
/// generated `Drop` impl runs.
#[derive(Clone, Copy)]
pub(super) enum Method {
    Project,
    ProjectRef,
    ProjectReplace,
    Drop,
}

/// The stand-in for `method`, which the arguments leave out: a call of it fails with the message
/// of its bound, which says what asks for the method, where without it the compiler would only
/// say that no method of that name exists.
///
/// The stand-in `drop` makes `value.as_mut().drop()` resolve to it, since inherent methods come
/// before `Drop::drop`, whose error would suggest `drop(value.as_mut())`, which compiles and
/// drops only the reference. It is `pub`, so that a call from another crate finds it too, and
/// allows `same_name_method`, which its name meets beside `Drop::drop`.
///
/// The bound is a trait of the runtime crate that no type of a user's crate implements, so the
/// stand-in can never be called; naming the method's own lifetime keeps it from being judged
/// where it is written. The method returns a type parameter, which a failed call leaves as an
/// error that the uses of its result do not report again.
pub(super) fn stand_in(cx: &Context<'_>, method: Method) -> TokenStream {
    let krate = &cx.krate;
    let vis = &cx.projection.visibility;
    let lifetime = &cx.projection.lifetime;
    let projection = fresh_type_param(cx, "__Projection");
    let (name, receiver, bound) = match method {
        Method::Project => (
            "project",
            quote!(&#lifetime mut Self),
            quote!(HasProjectArgument),
        ),
        Method::ProjectRef => (
            "project_ref",
            quote!(&#lifetime Self),
            quote!(HasProjectRefArgument),
        ),
        Method::ProjectReplace => (
            "project_replace",
            quote!(&#lifetime mut Self),
            quote!(HasProjectReplaceArgument),
        ),
        Method::Drop => (
            "drop",
            quote!(&#lifetime mut Self),
            quote!(RoutineRunsWhenDropped),
        ),
    };
    let (vis, allow) = match method {
        Method::Drop => (
            quote!(pub),
            Some(quote!(#[cfg_attr(clippy, allow(clippy::same_name_method))])),
        ),
        _ => (quote!(#vis), None),
    };
    let name = Ident::new(name, Span::call_site());
    // `project_replace` takes the replacement, of any type, so that the call's arguments
    // report nothing more.
    let replacement =
        matches!(method, Method::ProjectReplace).then(|| quote!(_: impl #krate::__private::Sized,));
    quote! {
        #[doc(hidden)]
        #[allow(dead_code)]
        #allow
        #vis fn #name<#lifetime, #projection>(
            self: #krate::__private::Pin<#receiver>,
            #replacement
        ) -> #projection
        where
            Self: #krate::__private::#bound<#lifetime>,
        {
            #krate::__private::stand_in()
        }
    }
}

/// A type parameter named `base`, lengthened with underscores until no parameter of the item
/// has its name.
fn fresh_type_param(cx: &Context<'_>, base: &str) -> Ident {
    let params = type_and_const_params(cx.item.generics);
    let mut name = String::from(base);
    while params.iter().any(|param| is_name(param, &name)) {
        name.push('_');
    }
    Ident::new(&name, Span::call_site())
}

/// The name of `project_replace`, at `span`, the argument's, where the compiler reports the
/// bounds of the method.
///
/// It resolves as the call site does: the argument may come from a macro's caller, whose names
/// the method's callers see.
pub(super) fn replace_name(span: Span) -> Ident {
    Ident::new("project_replace", Span::call_site().located_at(span))
}
